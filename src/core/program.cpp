/*
 * Sets up a program from its configuration, picks the root that saved files go under and changes
 * the state byte.
 */
#include "core/program.h"

namespace {
engine::EngineConfig engineConfig(const ProgramConfig& c) {
    engine::EngineConfig e;
    e.backend = c.backend;
    e.assetRoot = c.assetRoot;
    e.clock = c.clock;
    e.fullscreen = c.fullscreen;
    return e;
}
} // namespace

// Members initialise in declaration order: config takes cfg first, and the engine exists before
// binding_ refers to it.
Program::Program(ProgramConfig cfg)
    : config(std::move(cfg)), engine(engineConfig(config)), binding_(engine), Rng(config.seed),
      Game(*this) {}

Program::~Program() = default;

std::filesystem::path Program::SavePath(const std::string& relative) const {
    const auto& root = config.saveRoot.empty() ? config.assetRoot : config.saveRoot;
    return root / relative;
}

void ChangeState(Program& p, uint8_t next) {
    p.state_ = next;
}
