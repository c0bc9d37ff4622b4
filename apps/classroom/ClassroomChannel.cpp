/*
 * Gives the interface's virtual destructor its one definition.
 */
#include "apps/classroom/ClassroomChannel.h"

namespace classroom {

ClassroomChannel::~ClassroomChannel() = default;

}  // namespace classroom
