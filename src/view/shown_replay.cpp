#include "view/shown_replay.h"

#include "view/stage.h"
#include "view/world_ops.h"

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
