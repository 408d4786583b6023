package com.vmq.melotrax.pc.demo;

/** One subcommand of the demo host: `./dev run <name> ...`. */
public interface DemoCommand {
    String name();

    /** One line: the arguments and what the command does. */
    String usage();

    /** The process exit status. */
    int run(String[] args) throws Exception;
}
