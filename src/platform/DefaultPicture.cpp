// The built-in album cover, compiled in from resources/default_picture.jpg.
#include "platform/DefaultPicture.h"

#include <cstddef>

extern const unsigned char velmo_default_picture[];
extern const std::size_t velmo_default_picture_size;

namespace velmo {

const Bytes& DefaultPicture() {
    static const Bytes picture(velmo_default_picture, velmo_default_picture_size);
    return picture;
}

}  // namespace velmo
