/*
 * Builds and runs a small audio graph. Nodes are plain descriptions until Open makes their units,
 * connections are kept as a list and wired up in Initialize, and Start sets the output unit
 * pulling frames through the chain. The way up is Open, Initialize, Start; on the way down Close
 * calls Uninitialize, which calls Stop, so a later step can be asked for directly. The flags
 * open_, initialized_ and running_ guard these steps, and output_ points at the unit that drives
 * rendering and supplies the render lock.
 */
#include "audio/graph/Graph.h"

#include "audio/graph/FilePlayerUnit.h"
#include "audio/graph/OutputUnit.h"
#include "audio/graph/PulseOutputUnit.h"
#include "audio/graph/StereoMixerUnit.h"

namespace platform::audio {

namespace {

// A manufacturer of 0 works as a wildcard; otherwise only Apple's code passes, even when type and
// subtype agree.
bool Matches(const ComponentDescription& d, OSType type, OSType subType) {
    return d.componentType == type && d.componentSubType == subType &&
           (d.componentManufacturer == kAudioUnitManufacturer_Apple ||
            d.componentManufacturer == 0);
}

std::unique_ptr<Unit> MakeUnit(const ComponentDescription& d) {
    if (Matches(d, kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput))
        return std::make_unique<PulseOutputUnit>(d);
    if (Matches(d, kAudioUnitType_Mixer, kAudioUnitSubType_StereoMixer))
        return std::make_unique<StereoMixerUnit>(d);
    if (Matches(d, kAudioUnitType_Generator, kAudioUnitSubType_AudioFilePlayer))
        return std::make_unique<FilePlayerUnit>(d);
    return nullptr;
}

// Lists the same kinds as MakeUnit, and the two must change together: NewNode admits a node on
// this answer alone, so MakeUnit's null result does not come up for an admitted node.
bool Known(const ComponentDescription& d) {
    return Matches(d, kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput) ||
           Matches(d, kAudioUnitType_Mixer, kAudioUnitSubType_StereoMixer) ||
           Matches(d, kAudioUnitType_Generator, kAudioUnitSubType_AudioFilePlayer);
}

}  // namespace

Graph::~Graph() {
    Stop();
    Uninitialize();
    Close();
}

void Graph::OutputLost(OSStatus status) {
    for (Node& n : nodes_)
        if (n.unit) n.unit->OutputLost(status);
}

// Node numbers are 1-based positions in nodes_, so 0 and negative numbers are refused before the
// cast. The pointer lasts only until nodes_ grows.
Graph::Node* Graph::Find(AUNode node) {
    if (node < 1 || static_cast<size_t>(node) > nodes_.size()) return nullptr;
    return &nodes_[node - 1];
}

OSStatus Graph::NewNode(const ComponentDescription& description, AUNode* node) {
    if (!node) return kAudioUnitErr_InvalidPropertyValue;
    if (!Known(description)) return kAUGraphErr_InvalidAudioUnit;
    if (initialized_) return kAUGraphErr_CannotDoInCurrentContext;
    if (Matches(description, kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput)) {
        // One output per graph, since a single unit drives the pull.
        for (const Node& n : nodes_)
            if (n.description.componentType == kAudioUnitType_Output)
                return kAUGraphErr_OutputNodeErr;
    }
    nodes_.push_back({description, nullptr});
    // Open has already made the other units, so a node added afterwards gets its own here.
    if (open_) {
        nodes_.back().unit = MakeUnit(description);
        nodes_.back().unit->SetGraph(this);
    }
    *node = static_cast<AUNode>(nodes_.size());
    return noErr;
}

OSStatus Graph::Open() {
    if (open_) return noErr;
    for (Node& node : nodes_) {
        node.unit = MakeUnit(node.description);
        node.unit->SetGraph(this);
        if (auto* output = dynamic_cast<OutputUnit*>(node.unit.get())) output_ = output;
    }
    open_ = true;
    return noErr;
}

OSStatus Graph::NodeInfo(AUNode node, ComponentDescription* description, AudioUnit* unit) const {
    if (node < 1 || static_cast<size_t>(node) > nodes_.size()) return kAUGraphErr_NodeNotFound;
    const Node& n = nodes_[node - 1];
    if (description) *description = n.description;
    if (unit) {
        // Units exist only between Open and Close; the description is filled in even when this
        // fails.
        if (!n.unit) return kAUGraphErr_CannotDoInCurrentContext;
        *unit = reinterpret_cast<AudioUnit>(n.unit.get());
    }
    return noErr;
}

OSStatus Graph::Connect(AUNode source, UInt32 sourceOutput, AUNode destination, UInt32 destInput) {
    if (!Find(source) || !Find(destination)) return kAUGraphErr_NodeNotFound;
    if (source == destination || sourceOutput != 0) return kAUGraphErr_InvalidConnection;
    if (initialized_) return kAUGraphErr_CannotDoInCurrentContext;
    // Each input takes one source, so a second connection to the same input is refused.
    for (const Connection& c : connections_)
        if (c.destination == destination && c.destInput == destInput)
            return kAUGraphErr_InvalidConnection;
    connections_.push_back({source, sourceOutput, destination, destInput});
    return noErr;
}

// Sources first: a unit takes its inputs' formats before it is initialised.
OSStatus Graph::InitializeUnit(Node& node, std::vector<bool>& done) {
    // Works only for a reference into nodes_ itself; a copied Node would give a meaningless index.
    size_t index = &node - nodes_.data();
    if (done[index]) return noErr;
    done[index] = true;  // a cycle ends here instead of recursing for ever
    for (const Connection& c : connections_) {
        if (c.destination != static_cast<AUNode>(index + 1)) continue;
        Node* source = Find(c.source);
        if (OSStatus status = InitializeUnit(*source, done)) return status;
        if (OSStatus status = node.unit->ConnectInput(c.destInput, source->unit.get()))
            return status;
        UInt32 size = sizeof(AudioStreamBasicDescription);
        // Read only after the source is initialised, because Initialize may settle the output
        // format: the mixer takes its output rate from its inputs there.
        AudioStreamBasicDescription format = source->unit->Format(kAudioUnitScope_Output, 0);
        if (OSStatus status = node.unit->SetProperty(
                kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, c.destInput, &format, size))
            return status;
    }
    return node.unit->Initialize();
}

OSStatus Graph::Initialize() {
    if (!open_) return kAUGraphErr_CannotDoInCurrentContext;
    if (initialized_) return noErr;
    if (!output_) return kAUGraphErr_OutputNodeErr;
    std::vector<bool> done(nodes_.size(), false);
    for (Node& node : nodes_) {
        if (OSStatus status = InitializeUnit(node, done)) {
            // All or nothing: units already brought up are taken down again, so a later Initialize
            // starts afresh.
            for (Node& n : nodes_)
                if (n.unit->IsInitialized()) n.unit->Uninitialize();
            return status;
        }
    }
    initialized_ = true;
    return noErr;
}

OSStatus Graph::Start() {
    if (!initialized_) return kAudioUnitErr_Uninitialized;
    if (running_) return noErr;
    // Units get ready before the output starts, since its audio thread may ask for frames as soon
    // as the stream is up.
    for (Node& node : nodes_) node.unit->GraphWillStart();
    if (OSStatus status = output_->Start()) return status;
    running_ = true;
    return noErr;
}

OSStatus Graph::Stop() {
    if (!running_) return noErr;
    // Units hear of the stop while the output's stream is still open; once it is closed,
    // FramesPlayed returns false and the position reached can no longer be asked for.
    for (Node& node : nodes_) node.unit->GraphWillStop();
    output_->Stop();
    running_ = false;
    return noErr;
}

OSStatus Graph::Uninitialize() {
    if (running_) Stop();
    if (!initialized_) return noErr;
    // Sources first: they let go of the output's clock before it goes.
    for (Node& node : nodes_)
        if (node.unit.get() != output_ && node.unit->IsInitialized()) node.unit->Uninitialize();
    output_->Uninitialize();
    initialized_ = false;
    return noErr;
}

OSStatus Graph::Close() {
    if (initialized_) Uninitialize();
    // Only the units go, last node first. Nodes and connections stay, so Open can build the same
    // graph again.
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) node->unit.reset();
    output_ = nullptr;
    open_ = false;
    return noErr;
}

void Graph::LockRender() {
    // Both calls test the same condition, so a lock and its unlock pair up only if initialized_
    // does not change between them.
    if (initialized_ && output_) output_->Lock();
}

void Graph::UnlockRender() {
    if (initialized_ && output_) output_->Unlock();
}

void Graph::ResumeOutput() {
    if (running_ && output_) output_->Resume();
}

}  // namespace platform::audio
