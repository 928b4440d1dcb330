#include "view/world_view.h"

#include "view/stage.h"

namespace {

void Apply(Stage&, const WorldEvent& e) {
    switch (e.what) {
    case Event::LevelClearing:
    case Event::LevelCleared:
        break;
    }
}

} // namespace

void DrawWorld(Stage& p) {
    for (const WorldEvent& e : p.Events.Take()) Apply(p, e);
}
