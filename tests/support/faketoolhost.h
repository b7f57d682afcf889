// A tool host for tests: records what the tools ask of the main controller and registers
// itself for its lifetime.
#pragma once

#include <vector>

#include "tools/toolhost.h"

class FakeToolHost : public ToolHost {
public:
    FakeToolHost() { previous_ = SetToolHost(this); }
    ~FakeToolHost() override { SetToolHost(previous_); }
    FakeToolHost(const FakeToolHost&) = delete;
    FakeToolHost& operator=(const FakeToolHost&) = delete;

    void SetOptionFlags(const ModelOptionFlags& flags) override {
        options = flags;
        option_sets.push_back(flags);
    }
    void RebuildTree() override { ++rebuild_count; }

    ModelOptionFlags options;
    std::vector<ModelOptionFlags> option_sets;
    int rebuild_count = 0;

private:
    ToolHost* previous_ = nullptr;
};
