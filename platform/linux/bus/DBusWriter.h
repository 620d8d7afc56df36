#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/bus/DBusLibrary.h"

// Appends values to a message in order, containers included: the one place that knows how
// libdbus builds a message body.
class DBusWriter {
 public:
  explicit DBusWriter(DBusMessage* message) {
    FStack.reserve(8);
    DBus().message_iter_init_append(message, &FStack.emplace_back());
  }

  DBusWriter& String(std::string_view s);
  DBusWriter& ObjectPath(std::string_view s);
  DBusWriter& Int32(int v) { return Basic(DBUS_TYPE_INT32, &v); }
  DBusWriter& UInt32(unsigned v) { return Basic(DBUS_TYPE_UINT32, &v); }
  DBusWriter& Byte(unsigned char v) { return Basic(DBUS_TYPE_BYTE, &v); }
  DBusWriter& Int16(short v) { return Basic(DBUS_TYPE_INT16, &v); }
  DBusWriter& Bool(bool v);
  DBusWriter& Double(double v) { return Basic(DBUS_TYPE_DOUBLE, &v); }
  // An object reference, (so).
  DBusWriter& Reference(std::string_view bus, std::string_view path);

  // Containers: `signature` is the element type of an array, the content of a variant, null for
  // a struct or a dictionary entry.
  DBusWriter& Open(int type, const char* signature = nullptr);
  DBusWriter& Close();

 private:
  DBusWriter& Basic(int type, const void* value);
  std::vector<DBusMessageIter> FStack;
};
