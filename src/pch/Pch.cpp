// Holds the precompiled headers that the libraries and the program reuse.
