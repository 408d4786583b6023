#pragma once
// The view's navigation and response policy (Navigation.cpp).
#include "web/WebViewImpl.h"

namespace platform::web {

void connectNavigationPolicy(WebView::Impl& impl);

}  // namespace platform::web
