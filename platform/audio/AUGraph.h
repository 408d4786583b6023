#pragma once
// The playback graph: nodes made from unit descriptions, connected source to
// destination, started and stopped as one. The default output pulls the graph on the
// sound server's audio thread.
#include "audio/AudioUnit.h"

using AUGraph = struct OpaqueAUGraph*;
using AUNode = SInt32;

using OSType = UInt32;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

constexpr OSType kAudioUnitType_Output = fourCharCode("auou");
constexpr OSType kAudioUnitType_Mixer = fourCharCode("aumx");
constexpr OSType kAudioUnitType_Generator = fourCharCode("augn");
constexpr OSType kAudioUnitSubType_DefaultOutput = fourCharCode("def ");
constexpr OSType kAudioUnitSubType_StereoMixer = fourCharCode("smxr");
constexpr OSType kAudioUnitSubType_AudioFilePlayer = fourCharCode("afpl");
constexpr OSType kAudioUnitManufacturer_Apple = fourCharCode("appl");

constexpr OSStatus kAUGraphErr_NodeNotFound = -10860;
constexpr OSStatus kAUGraphErr_InvalidConnection = -10861;
constexpr OSStatus kAUGraphErr_OutputNodeErr = -10862;
constexpr OSStatus kAUGraphErr_CannotDoInCurrentContext = -10863;
constexpr OSStatus kAUGraphErr_InvalidAudioUnit = -10864;

OSStatus NewAUGraph(AUGraph* outGraph);
// Stops, uninitialises and closes what is still running, then frees the graph.
OSStatus DisposeAUGraph(AUGraph inGraph);

OSStatus AUGraphNewNode(AUGraph inGraph, const ComponentDescription* inDescription,
                        AUNode* outNode);
// Makes the nodes' units.
OSStatus AUGraphOpen(AUGraph inGraph);
OSStatus AUGraphGetNodeInfo(AUGraph inGraph, AUNode inNode, ComponentDescription* outDescription,
                            AudioUnit* outAudioUnit);
// Before AUGraphInitialize: the destination input takes the source output's format.
OSStatus AUGraphConnectNodeInput(AUGraph inGraph, AUNode inSourceNode, UInt32 inSourceOutputNumber,
                                 AUNode inDestNode, UInt32 inDestInputNumber);
OSStatus AUGraphInitialize(AUGraph inGraph);
OSStatus AUGraphStart(AUGraph inGraph);
OSStatus AUGraphStop(AUGraph inGraph);
OSStatus AUGraphUninitialize(AUGraph inGraph);
OSStatus AUGraphClose(AUGraph inGraph);
