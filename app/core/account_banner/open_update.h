#pragma once

namespace sorvantik {

class Container;

// Opens the app's download page through the container's platform launcher; a failure is logged.
void openUpdateFrom(Container* container);

}  // namespace sorvantik
