// The playback graph's contract where no sound server is involved: node making,
// lookups, unit properties and parameters, and a clear failure without a server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/AUGraph.h"

namespace {

// The output description serves twice: the fixture builds its output node from it, and the first
// test passes it again to ask for a second output.
constexpr ComponentDescription kOutput{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput,
                                       kAudioUnitManufacturer_Apple, 0, 0};
constexpr ComponentDescription kMixer{kAudioUnitType_Mixer, kAudioUnitSubType_StereoMixer,
                                      kAudioUnitManufacturer_Apple, 0, 0};
constexpr ComponentDescription kPlayer{kAudioUnitType_Generator, kAudioUnitSubType_AudioFilePlayer,
                                       kAudioUnitManufacturer_Apple, 0, 0};

// Builds the graph the tests share: three nodes, then the open graph, then the unit behind each
// node. It neither connects nor initializes anything, so a test makes just the connections it
// needs and no sound server is touched.
struct Graph {
    AUGraph graph = nullptr;
    AUNode output = 0, mixer = 0, player = 0;
    AudioUnit outputUnit = nullptr, mixerUnit = nullptr, playerUnit = nullptr;
    // The checks here are EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow. A failed step is therefore recorded and the next one still runs.
    Graph() {
        EXPECT_EQ(noErr, NewAUGraph(&graph));
        EXPECT_EQ(noErr, AUGraphNewNode(graph, &kOutput, &output));
        EXPECT_EQ(noErr, AUGraphNewNode(graph, &kMixer, &mixer));
        EXPECT_EQ(noErr, AUGraphNewNode(graph, &kPlayer, &player));
        // Opening has to come before the unit lookups below, since it is what instantiates the
        // units behind the nodes.
        EXPECT_EQ(noErr, AUGraphOpen(graph));
        EXPECT_EQ(noErr, AUGraphGetNodeInfo(graph, output, nullptr, &outputUnit));
        EXPECT_EQ(noErr, AUGraphGetNodeInfo(graph, mixer, nullptr, &mixerUnit));
        EXPECT_EQ(noErr, AUGraphGetNodeInfo(graph, player, nullptr, &playerUnit));
    }
    // Runs also when an ASSERT leaves a test early. The units were looked up in the graph, not
    // created here, so they get no disposal of their own.
    ~Graph() { EXPECT_EQ(noErr, DisposeAUGraph(graph)); }
};

TEST(AudioGraph, MakesOnlyTheThreeUnitsAndOneOutput) {
    Graph g;
    // Type and manufacturer match the mixer that is accepted, so the refusal rests on the subtype
    // alone.
    ComponentDescription unknown{kAudioUnitType_Mixer, fourCharCode("3dmx"),
                                 kAudioUnitManufacturer_Apple, 0, 0};
    AUNode node = 0;
    EXPECT_EQ(kAUGraphErr_InvalidAudioUnit, AUGraphNewNode(g.graph, &unknown, &node));
    // The fixture already holds an output node, so the same description that worked there must
    // fail here.
    EXPECT_EQ(kAUGraphErr_OutputNodeErr, AUGraphNewNode(g.graph, &kOutput, &node));
    AudioUnit unit = nullptr;
    EXPECT_EQ(kAUGraphErr_NodeNotFound, AUGraphGetNodeInfo(g.graph, 99, nullptr, &unit));
    ComponentDescription described{};
    // Either result pointer may be null: here the unit is left out, in the fixture the description
    // is.
    EXPECT_EQ(noErr, AUGraphGetNodeInfo(g.graph, g.mixer, &described, nullptr));
    EXPECT_EQ(kAudioUnitSubType_StereoMixer, described.componentSubType);
    // A node may not feed itself.
    EXPECT_EQ(kAUGraphErr_InvalidConnection,
              AUGraphConnectNodeInput(g.graph, g.mixer, 0, g.mixer, 0));
    EXPECT_EQ(noErr, AUGraphConnectNodeInput(g.graph, g.player, 0, g.mixer, 0));
    // Repeats the accepted call with the same arguments, so what changes the answer is the
    // connection already made: the mixer's input 0 is taken.
    EXPECT_EQ(kAUGraphErr_InvalidConnection,
              AUGraphConnectNodeInput(g.graph, g.player, 0, g.mixer, 0));
}

TEST(AudioGraph, MixerVolumeStaysWithinZeroAndOne) {
    Graph g;
    // Starts at a value other than the expected default, so 1.0 below must have been written by
    // the call.
    AudioUnitParameterValue volume = 0;
    EXPECT_EQ(noErr, AudioUnitGetParameter(g.mixerUnit, kStereoMixerParam_Volume,
                                           kAudioUnitScope_Input, 0, &volume));
    EXPECT_EQ(1.0f, volume);
    EXPECT_EQ(noErr, AudioUnitSetParameter(g.mixerUnit, kStereoMixerParam_Volume,
                                           kAudioUnitScope_Input, 0, 0.25f, 0));
    // A value above 1 is refused, not clamped; the last reading in this test would show 1.0 if it
    // were clamped.
    EXPECT_EQ(kAudioUnitErr_InvalidParameterValue,
              AudioUnitSetParameter(g.mixerUnit, kStereoMixerParam_Volume, kAudioUnitScope_Input, 0,
                                    1.5f, 0));
    // The volume 0.5 is in range, so the error concerns input 64 and not the value.
    EXPECT_EQ(kAudioUnitErr_InvalidElement,
              AudioUnitSetParameter(g.mixerUnit, kStereoMixerParam_Volume, kAudioUnitScope_Input,
                                    64, 0.5f, 0));
    // Neither refused call may disturb the stored 0.25. That value is exact in binary, so
    // comparing floats for equality works here.
    EXPECT_EQ(noErr, AudioUnitGetParameter(g.mixerUnit, kStereoMixerParam_Volume,
                                           kAudioUnitScope_Input, 0, &volume));
    EXPECT_EQ(0.25f, volume);
}

TEST(AudioGraph, FilePlayerWithoutAFileRefusesARegion) {
    Graph g;
    ScheduledAudioFileRegion region{};
    EXPECT_EQ(kAudioUnitErr_InvalidFile,
              AudioUnitSetProperty(g.playerUnit, kAudioUnitProperty_ScheduledFileRegion,
                                   kAudioUnitScope_Global, 0, &region, sizeof(region)));
    // Priming has its own error code: with no region accepted before it, the call comes at the
    // wrong time and the value passed is not what is refused.
    UInt32 prime = 0;
    EXPECT_EQ(kAudioUnitErr_CannotDoInCurrentContext,
              AudioUnitSetProperty(g.playerUnit, kAudioUnitProperty_ScheduledFilePrime,
                                   kAudioUnitScope_Global, 0, &prime, sizeof(prime)));
    AudioTimeStamp played{};
    // A value no fresh player reports, so the 0.0 expected below proves that the call filled in
    // the stamp.
    played.mSampleTime = -5;
    UInt32 size = sizeof(played);
    EXPECT_EQ(noErr, AudioUnitGetProperty(g.playerUnit, kAudioUnitProperty_CurrentPlayTime,
                                          kAudioUnitScope_Global, 0, &played, &size));
    EXPECT_EQ(0.0, played.mSampleTime);
    EXPECT_EQ(noErr, AudioUnitReset(g.playerUnit, kAudioUnitScope_Global, 0));
}

TEST(AudioGraph, StreamFormatsAreFloatAndTheMixerPutsOutStereo) {
    Graph g;
    AudioStreamBasicDescription format{};
    UInt32 size = sizeof(format);
    // ASSERT, because the format read here is the base for the one tried next.
    ASSERT_EQ(noErr, AudioUnitGetProperty(g.playerUnit, kAudioUnitProperty_StreamFormat,
                                          kAudioUnitScope_Output, 0, &format, &size));
    EXPECT_EQ(kAudioFormatLinearPCM, format.mFormatID);
    EXPECT_TRUE(format.mFormatFlags & kAudioFormatFlagIsFloat);
    // Rate and channel count stay as the player reported them; the sample type and its bit depth
    // are what make this format unacceptable.
    AudioStreamBasicDescription integers = format;
    integers.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    integers.mBitsPerChannel = 16;
    EXPECT_EQ(kAudioUnitErr_FormatNotSupported,
              AudioUnitSetProperty(g.playerUnit, kAudioUnitProperty_StreamFormat,
                                   kAudioUnitScope_Output, 0, &integers, sizeof(integers)));
    ASSERT_EQ(noErr, AudioUnitGetProperty(g.mixerUnit, kAudioUnitProperty_StreamFormat,
                                          kAudioUnitScope_Output, 0, &format, &size));
    format.mChannelsPerFrame = 1;
    // One channel of 4-byte floats makes 4 bytes a frame, and a PCM packet is one frame. The mono
    // format thus agrees with itself and is refused for its channel count.
    format.mBytesPerFrame = format.mBytesPerPacket = 4;
    EXPECT_EQ(kAudioUnitErr_FormatNotSupported,
              AudioUnitSetProperty(g.mixerUnit, kAudioUnitProperty_StreamFormat,
                                   kAudioUnitScope_Output, 0, &format, sizeof(format)));
}

TEST(AudioGraph, WithoutASoundServerInitializeFailsAtOnce) {
    // Set before the graph exists, so that whatever looks for a PulseAudio server finds this path,
    // where no socket is. The 1 replaces a value already in the environment. Nothing restores it,
    // so tests that run later in the same process see it too.
    setenv("PULSE_SERVER", "unix:/nonexistent/melotrax-no-server", 1);
    Graph g;
    EXPECT_EQ(noErr, AUGraphConnectNodeInput(g.graph, g.mixer, 0, g.output, 0));
    EXPECT_EQ(kAudioUnitErr_FailedInitialization, AUGraphInitialize(g.graph));
    // A failed initialization must leave the graph uninitialized, so starting it reports that
    // state instead of trying the server again.
    EXPECT_EQ(kAudioUnitErr_Uninitialized, AUGraphStart(g.graph));
}

}  // namespace
