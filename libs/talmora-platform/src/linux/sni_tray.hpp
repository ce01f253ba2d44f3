#pragma once

#include <memory>

#include "gtk_dispatcher.hpp"
#include "talmora/base/result.hpp"
#include "talmora/platform/tray.hpp"

namespace talmora::platform::linux_backend {

// A StatusNotifierItem on the session bus (GDBus), registered with the desktop's
// StatusNotifierWatcher as soon as one is there. The icon travels as pixels, a left
// click arrives as Activate and the menu is a GTK menu shown on ContextMenu.
base::Result<std::unique_ptr<TrayIcon>> create_sni_tray(std::shared_ptr<GtkDispatcher> dispatcher,
                                                        TrayOptions options);

}  // namespace talmora::platform::linux_backend
