// Ids of the program's resources, shared by marvek.rc and the code.
#pragma once

#define kIconId 1
