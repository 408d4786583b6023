package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.mediaplayer.osx.MacAudioCDController;
import java.util.ArrayList;
import java.util.List;

/** Polls once and lists the audio CDs the poll reported. */
final class CdsCommand implements DemoCommand {
    @Override
    public String name() {
        return "cds";
    }

    @Override
    public String usage() {
        return "list the mounted audio CDs: reference number and name";
    }

    @Override
    public int run(String[] args) {
        List<String> found = new ArrayList<>();
        int status;
        try (MacAudioCDController controller = new MacAudioCDController(
                 (reference, name) -> found.add(String.format("  %6d  %s", reference, name)))) {
            status = controller.findAudioCDs();
        }
        if (found.isEmpty()) {
            System.out.println("No audio CD found (poll returned " + status + ").");
            System.out.println(imageHelp());
            return 1;
        }
        System.out.println("Audio CDs: " + found.size() + " (poll returned " + status + ")");
        found.forEach(System.out::println);
        return 0;
    }

    static String imageHelp() {
        return "Without a drive, attach audio-CD images (CUE sheets) instead:\n"
            + "  MELOTRAX_AUDIO_CD_IMAGES=/path/a.cue:/path/b.cue ./dev run cds";
    }
}
