/*
 * Plays each replay operation through the matching Stage function, so the rules run and the view
 * draws. StartLevel and Reload ignore their own tick and read the engine's, so At must hold it
 * first.
 */
#include "view/shown_replay.h"

#include "view/world_ops.h"

StageConfig ShownReplayConfig(const RunFile& run, const std::filesystem::path& assetRoot,
                              engine::ManualClock& clock) {
    StageConfig config;
    // Fills only the WorldConfig part; the engine settings follow.
    static_cast<WorldConfig&>(config) = ReplayWorldConfig(run);
    config.engine.backend = engine::Backend::Headless;
    config.engine.assetRoot = assetRoot;
    config.engine.clock = &clock;
    return config;
}

void ShownReplay::At(uint32_t tick) {
    p_.engine.holdTicks(tick);
}

void ShownReplay::SetUpWorld() {
    ::SetUpWorld(p_);
}

void ShownReplay::StartLevel(uint32_t) {
    ::StartLevel(p_, [] {});
}

WorldOutcome ShownReplay::Play(uint32_t tick, uint8_t actions) {
    return UpdateWorld(p_, tick, actions);
}

bool ShownReplay::Reload(const SaveFileSet& files, bool levelCleared, uint32_t) {
    return LoadGameFrom(p_, files, levelCleared).has_value();
}
