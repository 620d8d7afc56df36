// Keys on their way through a registry on a private bus: the program never waits for the answer,
// keys come back in order, a consumed one is dropped, and a bus that goes away hands back what
// was still waiting and ends the link, even with a message still to send.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/linux/atspi/AtspiKeyForwarder.h"
#include "platform/linux/bus/DBusLink.h"
#include "tests/support/AccessibilityBus.h"

namespace {

WindowEvent Key(unsigned keysym, const char* text) {
  WindowEvent e;
  e.kind = WindowEvent::Kind::KeyDown;
  e.sysKey = keysym;
  e.sysCode = 38;
  e.modifiers = 0x10;
  e.text = text;
  return e;
}

class AtspiKeyForwarderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_EQ(bus.StartSession(), "");
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    registry = DBusLink::Open(address);
    program = DBusLink::Open(address);
    ASSERT_TRUE(registry && program);
    ASSERT_TRUE(Pump([&] { return registry->Ready() && program->Ready(); }));
    DBusMessage* own = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                    "RequestName");
    const char* name = "org.a11y.atspi.Registry";
    dbus_uint32_t flags = 0;
    dbus_message_append_args(own, DBUS_TYPE_STRING, &name, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
    bool owned = false;
    registry->Call(own, [&](DBusMessage* reply) { owned = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN; });
    dbus_message_unref(own);
    ASSERT_TRUE(Pump([&] { return owned; }));
    registry->OnMessage = [this](DBusMessage* m) {
      if (dbus_message_is_method_call(m, "org.a11y.atspi.DeviceEventController", "NotifyListenersSync"))
        asked.push_back(dbus_message_ref(m));
    };
  }
  void TearDown() override {
    for (DBusMessage* m : asked) dbus_message_unref(m);
  }

  // Serves both ends until `done` holds; false when it never did.
  bool Pump(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      std::vector<pollfd> fds;
      for (DBusLink* l : {registry.get(), program.get()})
        if (l) l->Watch(fds);
      poll(fds.data(), nfds_t(fds.size()), 10);
      for (DBusLink* l : {registry.get(), program.get()})
        if (l) l->Dispatch();
    }
    return done();
  }
  // Waits, reading nothing, until the bus has closed its end of `link`'s socket.
  static bool HungUp(const DBusLink& link) {
    for (int i = 0; i < 500; ++i) {
      std::vector<pollfd> fds;
      link.Watch(fds);
      for (pollfd& f : fds) f.events = POLLIN;
      poll(fds.data(), nfds_t(fds.size()), 0);
      if (std::any_of(fds.begin(), fds.end(), [](const pollfd& f) { return f.revents & POLLHUP; })) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The registry answers the question `i`: consumed or not.
  void Answer(std::size_t i, bool consumed) {
    DBusMessage* reply = dbus_message_new_method_return(asked[i]);
    dbus_bool_t b = consumed;
    dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &b, DBUS_TYPE_INVALID);
    registry->Send(reply);
    dbus_message_unref(reply);
  }

  AccessibilityBus bus;
  std::unique_ptr<DBusLink> registry, program;
  std::vector<DBusMessage*> asked;
  std::vector<unsigned> delivered;
  AtspiKeyForwarder keys{[this](const WindowEvent& e) { delivered.push_back(e.sysKey); }};
};

TEST_F(AtspiKeyForwarderTest, KeysWaitForTheAnswerInOrderAndAConsumedOneIsDropped) {
  keys.Take(*program, Key('a', "a"));  // returns at once: the program's loop goes on
  keys.Take(*program, Key(0xFFBE, ""));  // F1, which the screen reader will take
  keys.Take(*program, Key('c', "c"));
  ASSERT_TRUE(Pump([&] { return asked.size() == 1; }));
  EXPECT_TRUE(delivered.empty());
  EXPECT_TRUE(dbus_message_has_signature(asked[0], "(uinnisb)"));
  DBusMessageIter it, s;
  dbus_message_iter_init(asked[0], &it);
  dbus_message_iter_recurse(&it, &s);
  dbus_uint32_t type = 9;
  dbus_int32_t keysym = 0;
  dbus_message_iter_get_basic(&s, &type);
  dbus_message_iter_next(&s);
  dbus_message_iter_get_basic(&s, &keysym);
  EXPECT_EQ(type, 0u);  // pressed
  EXPECT_EQ(keysym, 'a');

  Answer(0, false);
  ASSERT_TRUE(Pump([&] { return asked.size() == 2; }));
  EXPECT_EQ(delivered, std::vector<unsigned>{'a'});
  Answer(1, true);
  ASSERT_TRUE(Pump([&] { return asked.size() == 3; }));
  Answer(2, false);
  ASSERT_TRUE(Pump([&] { return delivered.size() == 2; }));
  EXPECT_EQ(delivered, (std::vector<unsigned>{'a', 'c'}));
}

TEST_F(AtspiKeyForwarderTest, ABusThatGoesAwayHandsBackTheKeysStillWaiting) {
  keys.Take(*program, Key('a', "a"));
  keys.Take(*program, Key('b', "b"));
  ASSERT_TRUE(Pump([&] { return asked.size() == 1; }));
  registry.reset();
  bus.StopSession();
  // The registry's leaving answers both questions with an error before the daemon is gone.
  ASSERT_TRUE(Pump([&] { return delivered.size() == 2 && !program->Connected(); }));
  EXPECT_EQ(delivered, (std::vector<unsigned>{'a', 'b'}));
}

// The bus hangs up while a reply waits unread and the program still has a message to send. libdbus
// then keeps its output watch ready for good and learns of the end only through its input watch,
// which must get its turn.
TEST_F(AtspiKeyForwarderTest, ABusThatHangsUpWithAMessageStillToSendEndsTheLink) {
  DBusMessage* ask = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetId");
  program->Call(ask, [](DBusMessage*) {});
  dbus_message_unref(ask);
  registry.reset();
  bus.StopSession();
  ASSERT_TRUE(HungUp(*program));
  DBusMessage* last = dbus_message_new_signal("/org/a11y/atspi/accessible/root", "org.a11y.atspi.Event.Object", "PropertyChange");
  program->Send(last);
  dbus_message_unref(last);
  ASSERT_TRUE(Pump([&] { return !program->Connected(); }));
}

// What a screen reader matches keys by: the typed text when it is printable, else the key's name.
TEST(AtspiKeyEventString, IsThePrintableTextElseTheKeysName) {
  const struct {
    const char* text;
    const char* name;
    const char* eventString;
    bool typed;
  } cases[] = {
      {"a", "a", "a", true},         {"\xc3\xa9", "eacute", "\xc3\xa9", true}, {" ", "space", " ", true},
      {"", "F5", "F5", false},       {"\r", "Return", "Return", false},       {"\x1b", "Escape", "Escape", false},
      {"\x7f", "Delete", "Delete", false}, {"", "", "", false},
  };
  for (const auto& c : cases) {
    WindowEvent key;
    key.text = c.text;
    key.sysName = c.name;
    EXPECT_EQ(AtspiKeyForwarder::EventString(key), std::make_pair(std::string(c.eventString), c.typed)) << c.name;
  }
}

}  // namespace
