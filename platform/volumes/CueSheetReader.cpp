/*
 * Reads a CUE sheet line by line into its disc title, track kinds, file names and lock mark.
 * readCueSheet splits each line with words and acts on the first word, compared without case;
 * commands it does not know are ignored. A malformed TRACK line, a hundredth track or a sheet with
 * no track ends the reading through fail. The words are views into the caller's text, so what is
 * kept is copied into the result.
 */
#include "volumes/CueSheetReader.h"

#include <algorithm>
#include <cctype>

namespace platform::volumes {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kMaxTracks = 99;

bool isBlank(char c) {
    // The carriage return counts as blank, so sheets with CRLF line ends read the same; the line
    // feed never gets here.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string upper(std::string_view word) {
    std::string out(word);
    // toupper is undefined for negative values, so each byte goes in as unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Splits a line into words; a double-quoted word may hold blanks and runs to the next
// quote (or to the end of a line that never closes it).
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        // A quote opens a quoted word only where a word starts; inside an unquoted word it is an
        // ordinary character. FILE "a b.bin" BINARY gives FILE, a b.bin and BINARY, and "" gives
        // an empty word.
        if (line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            std::size_t end = close == std::string_view::npos ? line.size() : close;
            out.push_back(line.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            std::size_t start = i;
            while (i < line.size() && !isBlank(line[i])) ++i;
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

// One or two digits from 1 to 99: "7" and "07" both give 7, while "00" and "007" are refused.
std::optional<int> trackNumber(std::string_view word) {
    if (word.empty() || word.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1) return std::nullopt;
    return value;
}

std::optional<CueTrackKind> trackKind(std::string_view word) {
    std::string type = upper(word);
    if (type == "AUDIO" || type == "CDG") return CueTrackKind::Audio;
    // Matched with the slash and without a look at the sector size: MODE1/2352 is data, a bare
    // MODE1 is no known kind.
    for (std::string_view data : {"MODE1/", "MODE2/", "CDI/"}) {
        if (type.starts_with(data)) return CueTrackKind::Data;
    }
    return std::nullopt;
}

// The TITLE's text: the quoted word, or everything after the command when unquoted.
std::string titleText(std::string_view line, std::string_view first) {
    // Valid only because first is a view into line. The character before it tells whether it was
    // quoted: TITLE "Blue" x gives Blue, TITLE Blue Train gives Blue Train.
    std::size_t offset = static_cast<std::size_t>(first.data() - line.data());
    if (offset > 0 && line[offset - 1] == '"') return std::string(first);
    std::string_view rest = line.substr(offset);
    while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
    return std::string(rest);
}

std::optional<CueSheetInfo> fail(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
    return std::nullopt;
}

}  // namespace

std::optional<CueSheetInfo> readCueSheet(std::string_view text, std::string* problem) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    CueSheetInfo info;
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed; then the rest of the text is taken and the loop
        // ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        std::vector<std::string_view> parts = words(line);
        if (parts.empty()) continue;
        std::string command = upper(parts[0]);
        if (command == "TRACK") {
            // The number is checked for its form only; order and repeats are not looked at.
            auto number = parts.size() == 3 ? trackNumber(parts[1]) : std::nullopt;
            auto kind = parts.size() == 3 ? trackKind(parts[2]) : std::nullopt;
            if (!number || !kind) {
                return fail(problem, "line " + std::to_string(lineNumber) + ": not a TRACK line");
            }
            // Tested before adding, so 99 tracks pass and the next one fails the sheet.
            if (info.tracks.size() == kMaxTracks) return fail(problem, "more than 99 tracks");
            info.tracks.push_back(*kind);
        } else if (command == "TITLE" && info.tracks.empty() && !info.title) {
            // Only a title ahead of the first TRACK names the disc, and the first one wins; later
            // ones belong to tracks.
            if (parts.size() >= 2) info.title = titleText(line, parts[1]);
        } else if (command == "FILE" && parts.size() >= 2) {
            info.files.emplace_back(parts[1]);
        } else if (command == "REM" && parts.size() >= 2 && upper(parts[1]) == "LOCKED") {
            info.locked = true;
        }
    }
    if (info.tracks.empty()) return fail(problem, "no TRACK line");
    return info;
}

}  // namespace platform::volumes
