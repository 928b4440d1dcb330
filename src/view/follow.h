// The view keeps one look (its sprites, textures, sounds) for each object of the world, in
// the world's order, and follows the objects by their serial numbers (World::NewSerial): an
// object the world made since gets its look, one that went loses it. The looks of new
// objects are made in the order the world made the objects, across all its lists, so that
// sprites of equal priority are drawn in the same order as ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

template <class T> uint32_t SerialOf(const std::unique_ptr<T>& thing) {
    return thing->Serial;
}
template <class T> uint32_t SerialOf(const T& thing) {
    return thing.Serial;
}

// One list of the world and its looks.
class Followed {
  public:
    virtual ~Followed() = default;
    // Lets go of the looks of things that went: every look past the first one that does not
    // match its thing (a level's lists only grow until the level is cleared).
    virtual void DropGone() = 0;
    // The serial of the next thing without a look, or none.
    virtual uint32_t NextSerial() const = 0;
    virtual void MakeNext() = 0;
};

template <class Look, class List> class FollowedList final : public Followed {
  public:
    using Make = std::function<Look(const typename List::value_type&)>;
    using Drop = std::function<void(Look&)>;
    FollowedList(std::vector<Look>& looks, const List& things, Make make, Drop drop)
        : looks_(looks), things_(things), make_(std::move(make)), drop_(std::move(drop)) {}

    void DropGone() override {
        size_t same = 0;
        while (same < looks_.size() && same < things_.size() &&
               looks_[same].Serial == SerialOf(things_[same]))
            ++same;
        while (looks_.size() > same) {
            drop_(looks_.back());
            looks_.pop_back();
        }
    }
    uint32_t NextSerial() const override {
        return looks_.size() < things_.size() ? SerialOf(things_[looks_.size()])
                                              : std::numeric_limits<uint32_t>::max();
    }
    void MakeNext() override { looks_.push_back(make_(things_[looks_.size()])); }

  private:
    std::vector<Look>& looks_;
    const List& things_;
    Make make_;
    Drop drop_;
};

template <class Look, class List, class Make, class Drop>
FollowedList(std::vector<Look>&, List&, Make, Drop) -> FollowedList<Look, List>;

// Follows every list: first the looks of what went go, then the looks of what came are
// made, the oldest thing of all the lists first.
inline void FollowAll(const std::vector<Followed*>& lists) {
    for (Followed* list : lists) list->DropGone();
    for (;;) {
        Followed* oldest = nullptr;
        for (Followed* list : lists)
            if (list->NextSerial() != std::numeric_limits<uint32_t>::max() &&
                (!oldest || list->NextSerial() < oldest->NextSerial()))
                oldest = list;
        if (!oldest) return;
        oldest->MakeNext();
    }
}
