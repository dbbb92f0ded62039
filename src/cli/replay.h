#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace batch {

/// `sonnambulo-batch replay`: writes the picture that a step forward of the collision animation
/// to a given time paints (the vehicles of that instant, the network, the replayed distractions
/// that collide then). `args` follow the word "replay". Same streams and exit statuses as `run`.
int runReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The usage text of `replay`.
std::string replayUsage();

} // namespace batch
