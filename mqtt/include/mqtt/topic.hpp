// Text and topic rules of MQTT 3.1.1, and topic-filter matching.
//
// Thread safety: pure functions.
#pragma once

#include <string_view>

namespace vel::mqtt {

// True when `s` is well-formed UTF-8 holding no U+0000 and no surrogate code points (the rules
// for every MQTT string); the length limit of 65535 bytes is the codec's to check.
bool valid_utf8(std::string_view s);

// True for a topic name a PUBLISH may carry: valid UTF-8, at least one byte, no '+' or '#'.
bool valid_topic_name(std::string_view topic);

// True for a topic filter a SUBSCRIBE or UNSUBSCRIBE may carry: valid UTF-8, at least one byte,
// '+' only as a whole level, '#' only as the whole last level.
bool valid_topic_filter(std::string_view filter);

// The broker's routing rule: true when the subscription filter `filter` matches the topic name
// `topic`.  '+' matches exactly one level, '#' matches its parent level and any number of levels
// below it, and a filter whose first level is a wildcard does not match a topic that begins with
// '$'.  Both arguments are assumed valid.  (The client's handler dispatch applies its own rule,
// `matches_topic` in engine/topic_match.hpp.)
bool subscription_matches(std::string_view filter, std::string_view topic);

}  // namespace vel::mqtt
