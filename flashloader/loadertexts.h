// The text tables compiled into the two flash loaders: every text, size and font of a loader
// comes from here through clsGTex.
#pragma once

enum class LoaderVariant { Current, Older };

// The variant's table: lines ended by a null entry, alive for the whole program.
const char* const* LoaderTextLines(LoaderVariant variant);
