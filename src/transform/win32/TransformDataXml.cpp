// The chain XML form for Windows comes in a later step.
