#include "Filter/FftwPlanner.h"

namespace QOR {

std::recursive_mutex& FftwfPlannerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace QOR
