/*
 * Writes values through a stack of libdbus iterators whose top is the place the next value goes.
 * Open pushes an iterator for a container and Close pops it, so each Open needs its Close,
 * innermost first. The methods return the writer itself, which lets calls be chained.
 */
#include "platform/linux/bus/DBusWriter.h"

#include <cassert>

DBusWriter& DBusWriter::Basic(int type, const void* value) {
  DBus().message_iter_append_basic(&FStack.back(), type, value);
  return *this;
}

DBusWriter& DBusWriter::String(std::string_view s) {
  // libdbus refuses strings that are not valid UTF-8 or hold a NUL; such a name goes out empty.
  std::string text(s);
  // The NUL check comes first because validate_utf8 stops at a NUL: "a\0b" would pass as "a".
  if (text.find('\0') != std::string::npos || !DBus().validate_utf8(text.c_str(), nullptr)) text.clear();
  const char* p = text.c_str();
  return Basic(DBUS_TYPE_STRING, &p);
}

DBusWriter& DBusWriter::ObjectPath(std::string_view s) {
  const std::string text(s);
  const char* p = text.c_str();
  return Basic(DBUS_TYPE_OBJECT_PATH, &p);
}

DBusWriter& DBusWriter::Bool(bool v) {
  const dbus_bool_t b = v;
  return Basic(DBUS_TYPE_BOOLEAN, &b);
}

DBusWriter& DBusWriter::Reference(std::string_view bus, std::string_view path) {
  return Open(DBUS_TYPE_STRUCT).String(bus).ObjectPath(path).Close();
}

DBusWriter& DBusWriter::Open(int type, const char* signature) {
  DBusMessageIter inner;
  DBus().message_iter_open_container(&FStack.back(), type, signature, &inner);
  FStack.push_back(inner);
  return *this;
}

DBusWriter& DBusWriter::Close() {
  assert(FStack.size() > 1 && "a container to close");
  // Popped first, so that the top is the parent again, which libdbus needs to close the inner
  // iterator.
  DBusMessageIter inner = FStack.back();
  FStack.pop_back();
  DBus().message_iter_close_container(&FStack.back(), &inner);
  return *this;
}
