/*
 * Pairs shared media bytes with a name, taking over the caller's pointer without copying the data,
 * and describes the pair, counting absent bytes as 0.
 */
#include "movie/DataReference.h"

#include "foundation/Text.h"

namespace platform::movie {

DataReference DataReference::dataReferenceWithReferenceToData(std::shared_ptr<const Data> bytes,
                                                              String name) {
    return DataReference{std::move(bytes), std::move(name)};
}

std::string DataReference::description() const {
    std::size_t size = bytes ? bytes->size() : 0;
    return "<data reference \"" + toUtf8(name) + "\", " + std::to_string(size) + " bytes>";
}

}  // namespace platform::movie
