// The types of object the world mirror deals in: a served game sends only objects of these
// types, and a watcher makes its copies with the factory registered for each. One table for the
// program, filled by the game before it serves or watches. Engine-internal: the game registers
// through WorldMirror::registerType.
#pragma once

#include <functional>
#include <string>

namespace qx {

class Object;

// Objects of `type` are mirrored; `factory` returns a new object for the world, or null to
// refuse. A second registration of a type replaces the first.
void registerMirrorType(const std::string& type, std::function<Object*()> factory);
void clearMirrorTypes();
bool isMirrorType(const std::string& type);
// A new copy of an object of `type`; null when the type is not registered or its factory
// refused.
Object* makeMirrorCopy(const std::string& type);

}  // namespace qx
