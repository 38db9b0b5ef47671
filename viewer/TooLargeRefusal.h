#pragma once
// An edit whose result the readers would refuse is refused before it is made: a stored picture
// that cannot be read back would be lost, and one on screen could not be saved.

#include <QSize>

// True, after telling the user, when a picture of this size could not be read back.
bool RefuseTooLarge(QSize result);
