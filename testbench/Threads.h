#pragma once

// Threads of this process besides the main one: the bench checks that its clients leave none behind.
int otherThreads();
