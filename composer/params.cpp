// PLACEHOLDER until the composer lands.
namespace composer_placeholder { int unused; }
