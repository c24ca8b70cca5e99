#include <iostream>

#include "bus/Bus.h"

namespace bus {

int RunServer(const ServerSettings&) {
    std::cerr << "the server is not built yet\n";
    return 1;
}

}  // namespace bus
