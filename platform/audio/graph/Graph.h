#pragma once
// The graph behind an AUGraph handle: nodes and their units, connections, and the
// output that drives rendering.
#include <memory>
#include <vector>

#include "audio/graph/Unit.h"

namespace platform::audio {

class OutputUnit;

class Graph {
public:
    Graph() = default;
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    OSStatus NewNode(const ComponentDescription& description, AUNode* node);
    OSStatus Open();
    OSStatus NodeInfo(AUNode node, ComponentDescription* description, AudioUnit* unit) const;
    OSStatus Connect(AUNode source, UInt32 sourceOutput, AUNode destination, UInt32 destInput);
    OSStatus Initialize();
    OSStatus Start();
    OSStatus Stop();
    OSStatus Uninitialize();
    OSStatus Close();

    // While a lock is held the audio thread renders nothing, so a unit may change what
    // it renders from. Re-entrant; a no-op before the output is initialised.
    void LockRender();
    void UnlockRender();
    // A unit that had ended has something to render again.
    void ResumeOutput();
    // The output's device went away: every unit hears of it (render lock held).
    void OutputLost(OSStatus status);
    bool IsRunning() const { return running_; }
    OutputUnit* Output() const { return output_; }

private:
    struct Node {
        ComponentDescription description;
        std::unique_ptr<Unit> unit;
    };
    struct Connection {
        AUNode source;
        UInt32 sourceOutput;
        AUNode destination;
        UInt32 destInput;
    };
    Node* Find(AUNode node);
    OSStatus InitializeUnit(Node& node, std::vector<bool>& done);

    std::vector<Node> nodes_;
    std::vector<Connection> connections_;
    OutputUnit* output_ = nullptr;
    bool open_ = false;
    bool initialized_ = false;
    bool running_ = false;
};

// RAII over Graph::LockRender.
class RenderLock {
public:
    explicit RenderLock(Graph* graph) : graph_(graph) {
        if (graph_) graph_->LockRender();
    }
    ~RenderLock() {
        if (graph_) graph_->UnlockRender();
    }
    RenderLock(const RenderLock&) = delete;
    RenderLock& operator=(const RenderLock&) = delete;

private:
    Graph* graph_;
};

}  // namespace platform::audio
