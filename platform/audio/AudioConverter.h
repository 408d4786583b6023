#pragma once
// The audio converter: packets of one format in, linear PCM out, on the calling thread.
#include "audio/AudioTypes.h"

using AudioConverterRef = struct OpaqueAudioConverter*;

using AudioConverterComplexInputDataProc = OSStatus (*)(
    AudioConverterRef inAudioConverter, UInt32* ioNumberDataPackets, AudioBufferList* ioData,
    AudioStreamPacketDescription** outDataPacketDescription, void* inUserData);

constexpr AudioConverterPropertyID kAudioConverterCurrentInputStreamDescription =
    fourCharCode("acid");
constexpr AudioConverterPropertyID kAudioConverterCurrentOutputStreamDescription =
    fourCharCode("acod");
constexpr AudioConverterPropertyID kAudioConverterPropertyMaximumOutputPacketSize =
    fourCharCode("xops");
constexpr AudioConverterPropertyID kAudioConverterPropertyMaximumInputPacketSize =
    fourCharCode("xips");
constexpr AudioConverterPropertyID kAudioConverterDecompressionMagicCookie = fourCharCode("dmgc");
constexpr AudioConverterPropertyID kAudioConverterEncodeBitRate = fourCharCode("brat");
// SInt64, settable: the stream's index of the next input packet. Needed only after a
// reset, so the samples the container trims (encoder delay, padding) are found again.
constexpr AudioConverterPropertyID kAudioConverterPropertyNextInputPacket = fourCharCode("nxip");

constexpr OSStatus kAudioConverterErr_FormatNotSupported =
    static_cast<OSStatus>(fourCharCode("fmt?"));
constexpr OSStatus kAudioConverterErr_OperationNotSupported = 0x6F703F3F;  // 'op??'
constexpr OSStatus kAudioConverterErr_PropertyNotSupported =
    static_cast<OSStatus>(fourCharCode("prop"));
constexpr OSStatus kAudioConverterErr_BadPropertySizeError =
    static_cast<OSStatus>(fourCharCode("!siz"));
constexpr OSStatus kAudioConverterErr_InvalidInputSize =
    static_cast<OSStatus>(fourCharCode("insz"));
constexpr OSStatus kAudioConverterErr_InvalidOutputSize =
    static_cast<OSStatus>(fourCharCode("otsz"));

OSStatus AudioConverterNew(const AudioStreamBasicDescription* inSourceFormat,
                           const AudioStreamBasicDescription* inDestinationFormat,
                           AudioConverterRef* outAudioConverter);

OSStatus AudioConverterGetProperty(AudioConverterRef inAudioConverter,
                                   AudioConverterPropertyID inPropertyID,
                                   UInt32* ioPropertyDataSize, void* outPropertyData);

OSStatus AudioConverterSetProperty(AudioConverterRef inAudioConverter,
                                   AudioConverterPropertyID inPropertyID, UInt32 inPropertyDataSize,
                                   const void* inPropertyData);

// Pulls input through inInputDataProc on this thread until *ioOutputDataPacketSize
// output packets are made or the callback gives no packets; *ioOutputDataPacketSize
// says how many were made (0 at the end).
OSStatus AudioConverterFillComplexBuffer(AudioConverterRef inAudioConverter,
                                         AudioConverterComplexInputDataProc inInputDataProc,
                                         void* inInputDataProcUserData,
                                         UInt32* ioOutputDataPacketSize,
                                         AudioBufferList* outOutputData,
                                         AudioStreamPacketDescription* outPacketDescription);

// Forgets buffered input and output and the decoder's state, as before reading from
// another place in the stream; until told the next input packet, nothing is trimmed.
OSStatus AudioConverterReset(AudioConverterRef inAudioConverter);

OSStatus AudioConverterDispose(AudioConverterRef inAudioConverter);
