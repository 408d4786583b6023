#pragma once
// The encoder choices the host can name by a format code.
struct encoderConfig_s {
    const char* fileType;    // four-character output file type
    const char* dataFormat;  // output stream description text
    const char* extension;   // for default destination names, with its dot
    int bitrate;             // bits per second; -1: none set
};

// Fills `config` for a known code and returns 0; else clears it and returns -1.
int GetEncoderConfig(int formatCode, encoderConfig_s* config);
