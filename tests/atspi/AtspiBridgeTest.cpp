// The bridge on a private bus, with this test as the desktop (the bus launcher's status and the
// registry) and as the screen reader: a control destroyed while the reader holds its path is told
// as a child removed from its parent, and a later call on that path gets an error reply.
#include "platform/linux/atspi/AtspiBridge.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/linux/bus/DBusLink.h"
#include "platform/linux/bus/DBusWriter.h"
#include "tests/support/AccessibilityBus.h"
#include "ui/TForm.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"

namespace {

// One signal as the reader got it: path, member, detail, detail1 and, for (so), the path it names.
struct Signal {
  std::string path, member, detail;
  int index = 0;
  std::string child;
};

class AtspiBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_EQ(bus.StartSession(), "");
    address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    desktop = DBusLink::Open(address);
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(Pump([&] { return desktop->Ready(); }));
    for (const char* name : {"org.a11y.Bus", "org.a11y.atspi.Registry"}) {
      DBusMessage* own =
          dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "RequestName");
      dbus_uint32_t flags = 0;
      dbus_message_append_args(own, DBUS_TYPE_STRING, &name, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
      bool owned = false;
      desktop->Call(own,
                    [&](DBusMessage* r) { owned = r && dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN; });
      dbus_message_unref(own);
      ASSERT_TRUE(Pump([&] { return owned; })) << name;
    }
    desktop->AddMatch("type='signal',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'");
    desktop->AddMatch("type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'");
    desktop->OnMessage = [this](DBusMessage* m) { OnDesktopMessage(m); };

    form.SetCaption("Quenlow");
    form.SetClientWidth(200);
    form.SetClientHeight(100);
    panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(5, 5, 150, 60);
    panel->SetAccExposed(true);
    for (TLabel*& label : labels) {
      label = new TLabel(&form);
      label->SetParent(panel);
      label->SetBounds(4 + 50 * int(&label - labels), 4, 40, 13);
      label->SetCaption("Size:");
    }
    session.Start(address);
    bridge = std::make_unique<AtspiBridge>(form, session, AtspiBridge::Host{[this] { return address; }});
    bridge->Start();
    ASSERT_TRUE(Pump([&] { return bridge->Registered(); })) << "the bridge did not register";
  }
  void TearDown() override {
    bridge.reset();
    desktop.reset();
  }

  // Serves the desktop and the bridge until `done` holds; false when it never did.
  bool Pump(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      std::vector<pollfd> fds;
      if (desktop) desktop->Watch(fds);
      session.Watch(fds);
      if (bridge) bridge->Watch(fds);
      poll(fds.data(), nfds_t(fds.size()), 10);
      if (desktop) desktop->Dispatch();
      session.Dispatch();
      if (bridge) bridge->Dispatch();
    }
    return done();
  }

  void OnDesktopMessage(DBusMessage* m) {
    if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_SIGNAL) {
      Signal s;
      s.path = dbus_message_get_path(m);
      s.member = dbus_message_get_member(m);
      DBusMessageIter it, variant, reference;
      const char* text = nullptr;
      dbus_message_iter_init(m, &it);
      dbus_message_iter_get_basic(&it, &text);
      s.detail = text;
      dbus_message_iter_next(&it);
      dbus_message_iter_get_basic(&it, &s.index);
      dbus_message_iter_next(&it);
      dbus_message_iter_next(&it);
      dbus_message_iter_recurse(&it, &variant);
      if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRUCT) {
        dbus_message_iter_recurse(&variant, &reference);
        dbus_message_iter_next(&reference);
        dbus_message_iter_get_basic(&reference, &text);
        s.child = text;
      }
      signals.push_back(s);
      return;
    }
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
    DBusMessage* reply = dbus_message_new_method_return(m);
    DBusWriter w(reply);
    if (dbus_message_is_method_call(m, DBUS_INTERFACE_PROPERTIES, "GetAll")) {
      w.Open(DBUS_TYPE_ARRAY, "{sv}").Open(DBUS_TYPE_DICT_ENTRY).String("IsEnabled");
      w.Open(DBUS_TYPE_VARIANT, "b").Bool(true).Close().Close().Close();
    } else if (dbus_message_is_method_call(m, "org.a11y.atspi.Socket", "Embed")) {
      bridgeName = dbus_message_get_sender(m);
      w.Reference(desktop->UniqueName(), "/org/a11y/atspi/accessible/root");
    }
    desktop->Send(reply);
    dbus_message_unref(reply);
  }

  // The error name of the answer to a reader's call on `path`; empty for a reply.
  std::string CallOn(const std::string& path, const char* iface, const char* member) {
    DBusMessage* call = dbus_message_new_method_call(bridgeName.c_str(), path.c_str(), iface, member);
    std::string error = "(no answer)";
    bool answered = false;
    desktop->Call(call, [&](DBusMessage* r) {
      answered = true;
      if (r) error = dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_ERROR ? dbus_message_get_error_name(r) : "";
    });
    dbus_message_unref(call);
    Pump([&] { return answered; });
    return error;
  }

  AccessibilityBus bus;
  std::string address;
  std::unique_ptr<DBusLink> desktop;
  HeadlessBackend backend;
  TForm form{nullptr, &backend};
  SessionBus session;
  TPanel* panel = nullptr;
  TLabel* labels[2] = {};
  std::unique_ptr<AtspiBridge> bridge;
  std::vector<Signal> signals;
  std::string bridgeName;  // on the accessibility bus: the sender of Embed
};

TEST_F(AtspiBridgeTest, ADestroyedControlIsRemovedFromItsParentAndItsPathAnswersAnError) {
  const std::string path = AtspiObjects::PathOf(*labels[1]);
  ASSERT_EQ(CallOn(path, "org.a11y.atspi.Accessible", "GetRole"), "");
  delete labels[1];
  form.FlushAccChanges();
  struct Call {
    const char* iface;
    const char* member;
  };
  for (const Call& c : {Call{"org.a11y.atspi.Accessible", "GetRole"},
                        {"org.a11y.atspi.Accessible", "GetState"},
                        {"org.a11y.atspi.Accessible", "GetChildren"},
                        {"org.a11y.atspi.Accessible", "GetIndexInParent"},
                        {"org.a11y.atspi.Accessible", "GetRelationSet"},
                        {"org.a11y.atspi.Component", "GetSize"},
                        {"org.a11y.atspi.Text", "GetNSelections"}})
    EXPECT_EQ(CallOn(path, c.iface, c.member), DBUS_ERROR_UNKNOWN_OBJECT) << c.member;
  EXPECT_EQ(CallOn(AtspiObjects::PathOf(*panel), "org.a11y.atspi.Accessible", "GetRole"), "") << "its parent stays";
  // The bridge sent the signal before it answered those calls, and the bus keeps its order.
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0].path, AtspiObjects::PathOf(*panel));
  EXPECT_EQ(signals[0].member, "ChildrenChanged");
  EXPECT_EQ(signals[0].detail, "remove");
  EXPECT_EQ(signals[0].index, 1);
  EXPECT_EQ(signals[0].child, path);
}

// The program's notice box is an object beside the window while it is up: told as a child added
// to the application and removed from it, and answering until it goes.
TEST_F(AtspiBridgeTest, TheNoticeBoxIsAnAlertBesideTheWindowWhileItIsUp) {
  const std::string alert(AtspiDispatcher::AlertPath);
  EXPECT_EQ(CallOn(alert, "org.a11y.atspi.Accessible", "GetRole"), DBUS_ERROR_UNKNOWN_OBJECT);
  bridge->SetAlert("d: [USB] 80 MB free of 16000 MB (99 % used)");
  ASSERT_EQ(CallOn(alert, "org.a11y.atspi.Accessible", "GetRole"), "");
  bridge->SetAlert("e: /srv 10 MB free of 900 MB (98 % used)");  // a newer notice: the same object
  bridge->SetAlert(std::nullopt);
  EXPECT_EQ(CallOn(alert, "org.a11y.atspi.Accessible", "GetRole"), DBUS_ERROR_UNKNOWN_OBJECT);
  ASSERT_EQ(signals.size(), 3u);
  const std::string root(AtspiObjects::RootPath);
  EXPECT_EQ(signals[0].path, root);
  EXPECT_EQ(signals[0].member + " " + signals[0].detail, "ChildrenChanged add");
  EXPECT_EQ(signals[0].index, 1) << "after the window";
  EXPECT_EQ(signals[0].child, alert);
  EXPECT_EQ(signals[1].path, alert);
  EXPECT_EQ(signals[1].member + " " + signals[1].detail, "PropertyChange accessible-name");
  EXPECT_EQ(signals[2].path, root);
  EXPECT_EQ(signals[2].member + " " + signals[2].detail, "ChildrenChanged remove");
  EXPECT_EQ(signals[2].index, 1);
  EXPECT_EQ(signals[2].child, alert);
}

}  // namespace
