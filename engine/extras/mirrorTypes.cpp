/*
 * Keeps the table from type name to factory, built on first use, so it exists however early a type
 * is registered.
 */
#include "engine/extras/mirrorTypes.h"

#include <map>
#include <utility>

namespace qx {

namespace {

std::map<std::string, std::function<Object*()>>& factories() {
  static std::map<std::string, std::function<Object*()>> table;
  return table;
}

}  // namespace

void registerMirrorType(const std::string& type, std::function<Object*()> factory) {
  factories()[type] = std::move(factory);
}

void clearMirrorTypes() {
  factories().clear();
}

bool isMirrorType(const std::string& type) {
  return factories().count(type) > 0;
}

Object* makeMirrorCopy(const std::string& type) {
  auto found = factories().find(type);
  // A type registered with an empty function still passes isMirrorType(), but gives null here
  // instead of throwing.
  return found == factories().end() || !found->second ? nullptr : found->second();
}

}  // namespace qx
