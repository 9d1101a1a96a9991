#pragma once

namespace Gix {

// The adapter ids a URL can map to. Only the two local ones have factories.
struct IOAdapterIds {
    static constexpr const char* LocalFile = "local_file";
    static constexpr const char* LocalFileGzip = "local_file_gzip";
    static constexpr const char* HttpFile = "http_file";
    static constexpr const char* HttpFileGzip = "http_file_gzip";
    static constexpr const char* MemoryBuffer = "memory_buffer";
};

} // namespace Gix
