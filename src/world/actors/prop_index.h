// The solid props by where they stand across. The collision tests ask many times a frame
// which prop meets a box; only the props whose x range can reach the box are tested, in the
// list's order, so the answer is the one a test of every prop gives.
#pragma once

#include "world/actors/hit_rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PropIndex {
  public:
    using Props = std::vector<std::unique_ptr<TFirstPlaneThing>>;

    // The first solid prop of `props` whose box, its top raised by `raiseTop`, meets `box`,
    // or null. The index is made again when a prop has moved since (Moved) or the list is
    // another (its size, or its first or last prop).
    TFirstPlaneThing* FirstSolid(const Props& props, const THitRect& box, double raiseTop);
    // A prop moved or was resized, or the list changed: the next question makes it again.
    void Moved() { made_ = false; }

  private:
    struct Entry {
        double left, right;
        uint32_t at; // in the list
    };
    void Make(const Props& props);

    std::vector<Entry> byLeft_;
    // Solid props whose range is not a plain finite interval: tested for every box.
    std::vector<uint32_t> always_;
    double widest_ = 0;
    bool made_ = false;
    struct Made {
        size_t size = 0;
        uint32_t first = 0, last = 0; // their serials
        bool operator==(const Made&) const = default;
    } madeOf_;
    static Made Of(const Props& props);
    std::vector<uint32_t> met_; // the props a question tests, reused
};
