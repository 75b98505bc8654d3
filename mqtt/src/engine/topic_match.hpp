// The client's handler dispatch rule for topic filters.  It differs from the broker's routing rule
// (`subscription_matches` in mqtt/topic.hpp) on '$' topics and on wildcards inside a level.
#pragma once

#include <string_view>

namespace vel::mqtt {

// True when `topic` matches `filter`: "+" matches one level (an empty one too), "#" matches the
// rest including no level at all (a/# matches a), the filter "#" matches every topic.  Topics
// beginning with '$' get no special treatment, and a wildcard inside a longer level is an ordinary
// character.  Walks both texts in place without allocating.
bool matches_topic(std::string_view filter, std::string_view topic);

}  // namespace vel::mqtt
