/*
 * Describes the checkpoint's index as a named field.
 */
#include "race/CheckPoint.h"

namespace brim {

void CheckPoint::Describe(Fields& f) { f.Field("index", index); }

}  // namespace brim
