// The " Network " item of Pellow-FD's Options menu: the settings of net.fd in a form, saved
// with F2 and put to use at once.
#pragma once

namespace net {

// The " Network " item of the Options menu.
void network_setting(int title, int item);

}  // namespace net
