#pragma once
// In-memory media bytes under a file name whose extension tells their format; what a
// movie is made from with Movie::movieWithData.
#include <memory>
#include <string>

#include "foundation/Types.h"

namespace platform::movie {

struct DataReference {
    std::shared_ptr<const Data> bytes;  // none when there were no bytes to refer to
    String name;

    static DataReference dataReferenceWithReferenceToData(std::shared_ptr<const Data> bytes,
                                                          String name);
    std::string description() const;
};

}  // namespace platform::movie
