#pragma once
// What the graph library makes visible to its hosts; everything else stays inside it.
#define VISTREL_API __attribute__((visibility("default")))
