// Platform factory: see engine/README.md
