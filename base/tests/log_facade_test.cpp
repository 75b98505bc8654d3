// The plain logging facade and its bridge to the logging core.  The facade's logger is
// process-wide and cannot be removed, so one test walks through the whole sequence.
#include "base/log_facade.hpp"

#include <gtest/gtest.h>

namespace vel::log {
namespace {

TEST(LogFacade, RecordsReachTheCoreThroughTheBridgeWithinTheMaximumLevel) {
  Capture cap;
  // Nothing installed, maximum level off: records go nowhere.
  facade::log(Level::Error, "c_lib::io", "before any logger");
  EXPECT_FALSE(facade::enabled(Level::Error, "c_lib::io"));

  ASSERT_TRUE(facade::install_event_bridge());
  EXPECT_FALSE(facade::install_event_bridge());
  struct Other : facade::Logger {
    bool enabled(Level, std::string_view) const override { return true; }
    void log(const facade::Record&) override {}
  };
  EXPECT_FALSE(facade::set_logger(std::make_shared<Other>()));
  facade::log(Level::Error, "c_lib::io", "maximum level still off");
  EXPECT_TRUE(cap->events().empty());

  facade::set_max_level(facade::LevelFilter::Warn);
  EXPECT_EQ(facade::max_level(), facade::LevelFilter::Warn);
  facade::log(Level::Info, "c_lib::io", "above the maximum level");
  {
    ScopedSpan span(Level::Info, "app", "query");
    facade::log(Level::Warn, "c_lib::io", "disk almost full");
  }
  auto events = cap->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, Level::Warn);
  EXPECT_EQ(events[0].target, "c_lib::io");
  EXPECT_EQ(events[0].message, "disk almost full");
  EXPECT_EQ(events[0].spans, std::vector<std::string>{"query"});  // an event like any other

  // The most verbose maximum passes everything on; what the subscriber wants decides.
  facade::set_max_level(facade::LevelFilter::Trace);
  {
    Capture info_only(Level::Info);
    EXPECT_TRUE(facade::enabled(Level::Info, "c_lib::io"));
    EXPECT_FALSE(facade::enabled(Level::Debug, "c_lib::io"));
    facade::log(Level::Debug, "c_lib::io", "dropped by the subscriber");
    facade::log(Level::Trace, "c_lib::io", "dropped by the subscriber");
    facade::log(Level::Info, "c_lib::io", "kept");
    EXPECT_EQ(info_only->messages(), std::vector<std::string>{"kept"});
  }
  facade::set_max_level(facade::LevelFilter::Off);
}

}  // namespace
}  // namespace vel::log
