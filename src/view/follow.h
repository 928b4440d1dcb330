// The view keeps one look (its sprites, textures, sounds) for each object of the world, in
// the world's order, and follows the objects by their serial numbers (World::NewSerial):
// an object the world made since gets its look, one that went loses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <class T> uint32_t SerialOf(const std::unique_ptr<T>& thing) {
    return thing->Serial;
}
template <class T> uint32_t SerialOf(const T& thing) {
    return thing.Serial;
}

// `make(thing)` returns the look of a thing it has none of yet; `drop(look)` lets go of
// what a look made. Looks of things past the first one that changed go, as the lists of a
// level only grow until the level is cleared.
template <class Look, class List, class Make, class Drop>
void Follow(std::vector<Look>& looks, const List& things, Make make, Drop drop) {
    size_t same = 0;
    while (same < looks.size() && same < things.size() &&
           looks[same].Serial == SerialOf(things[same]))
        ++same;
    while (looks.size() > same) {
        drop(looks.back());
        looks.pop_back();
    }
    for (size_t i = same; i < things.size(); ++i) looks.push_back(make(things[i]));
}
