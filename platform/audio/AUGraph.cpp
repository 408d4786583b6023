/*
 * Offers the graph engine as plain functions on an opaque handle, which is really a pointer to a
 * Graph. NewAUGraph creates the object and DisposeAUGraph deletes it; the calls between them
 * refuse a null handle and otherwise pass their arguments to a Graph method and its status back.
 */
#include "audio/AUGraph.h"

#include "audio/graph/Graph.h"

using platform::audio::Graph;

namespace {

// Undoes the cast made in NewAUGraph, so it holds only for handles from there that are not yet
// disposed of. It does not check for null; the callers do that first.
Graph* Of(AUGraph graph) {
    return reinterpret_cast<Graph*>(graph);
}

}  // namespace

OSStatus NewAUGraph(AUGraph* outGraph) {
    if (!outGraph) return kAudioUnitErr_InvalidPropertyValue;
    *outGraph = reinterpret_cast<AUGraph>(new Graph());  // owned by the caller until DisposeAUGraph
    return noErr;
}

OSStatus DisposeAUGraph(AUGraph inGraph) {
    if (!inGraph) return kAUGraphErr_InvalidAudioUnit;
    // Every copy of the handle dangles from here on, since the handle is the object's address.
    delete Of(inGraph);
    return noErr;
}

OSStatus AUGraphNewNode(AUGraph inGraph, const ComponentDescription* inDescription,
                        AUNode* outNode) {
    // A missing description is answered with the same status as a missing graph.
    if (!inGraph || !inDescription) return kAUGraphErr_InvalidAudioUnit;
    return Of(inGraph)->NewNode(*inDescription, outNode);
}

OSStatus AUGraphOpen(AUGraph inGraph) {
    return inGraph ? Of(inGraph)->Open() : kAUGraphErr_InvalidAudioUnit;
}

OSStatus AUGraphGetNodeInfo(AUGraph inGraph, AUNode inNode, ComponentDescription* outDescription,
                            AudioUnit* outAudioUnit) {
    if (!inGraph) return kAUGraphErr_InvalidAudioUnit;
    return Of(inGraph)->NodeInfo(inNode, outDescription, outAudioUnit);
}

OSStatus AUGraphConnectNodeInput(AUGraph inGraph, AUNode inSourceNode, UInt32 inSourceOutputNumber,
                                 AUNode inDestNode, UInt32 inDestInputNumber) {
    if (!inGraph) return kAUGraphErr_InvalidAudioUnit;
    return Of(inGraph)->Connect(inSourceNode, inSourceOutputNumber, inDestNode, inDestInputNumber);
}

OSStatus AUGraphInitialize(AUGraph inGraph) {
    return inGraph ? Of(inGraph)->Initialize() : kAUGraphErr_InvalidAudioUnit;
}

OSStatus AUGraphStart(AUGraph inGraph) {
    return inGraph ? Of(inGraph)->Start() : kAUGraphErr_InvalidAudioUnit;
}

OSStatus AUGraphStop(AUGraph inGraph) {
    return inGraph ? Of(inGraph)->Stop() : kAUGraphErr_InvalidAudioUnit;
}

OSStatus AUGraphUninitialize(AUGraph inGraph) {
    return inGraph ? Of(inGraph)->Uninitialize() : kAUGraphErr_InvalidAudioUnit;
}

OSStatus AUGraphClose(AUGraph inGraph) {
    return inGraph ? Of(inGraph)->Close() : kAUGraphErr_InvalidAudioUnit;
}
