// The creation idiom of reference-counted classes: "new, init, autorelease, or null". A class's create
// functions end in one of these, so that a failed init never leaks and never hands out a half-made object.
#pragma once

#include <functional>
#include <new>
#include <utility>

namespace tessel {

/// The object autoreleased, or null when it could not be allocated: the last step of a create function
/// whose object needs no init.
template <class T> T* autoreleased(T* made) {
    if (made != nullptr) {
        made->autorelease();
    }
    return made;
}

/// The last step of a create function: the object, autoreleased, when it was made and init (called on
/// it) answered true; otherwise null, with the object deleted. Takes the object made by the caller, so a
/// class with a protected constructor uses it from its own create functions.
template <class T, class Init> T* autoreleasedOrNull(T* made, Init&& init) {
    if (made != nullptr && std::invoke(std::forward<Init>(init), *made)) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

/// A new T, made with new (nothrow) and its default constructor, whose init(args...) is called: the
/// object autoreleased, or null when allocation or init fails. T's constructor must be reachable here.
template <class T, class... Args> T* createAutoreleased(Args&&... args) {
    return autoreleasedOrNull(new (std::nothrow) T(),
                              [&](T& object) { return object.init(std::forward<Args>(args)...); });
}

} // namespace tessel
