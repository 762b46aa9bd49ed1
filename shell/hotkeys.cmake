# Sources of the hot-key screens.
