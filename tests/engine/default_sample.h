/// The settings of an instance as the engine samples them where no channel exists: each
/// sample member holds its field's value. For unit tests that call the layers and the
/// spring stage directly, without host services.
#ifndef TAVENCAM_TESTS_ENGINE_DEFAULT_SAMPLE_H
#define TAVENCAM_TESTS_ENGINE_DEFAULT_SAMPLE_H

#include "plugin/channels.h"

namespace tavencam::test {

inline ParamSample sample_of(const MotionInstance &inst) {
    ParamSample s{};
    for (const ParamChannel &row : kParamChannels) s.*row.sample = inst.*row.field;
    return s;
}

} // namespace tavencam::test

#endif
