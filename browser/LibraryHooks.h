#pragma once
// Connects the library store's calls into the result list and the category tree (its
// BrowserHooks) to this browser's modules.

namespace browser {

// Installs the browser's hooks for the library store; the main window calls this when it has
// built its list and tree.
void installLibraryHooks();

}  // namespace browser
