// Internal to the runtime: pictures keep their texels until first drawn.
#pragma once

struct Image;

// Sends the picture's texels to its texture unless GL has them already or is
// silent (a seek running frames unseen). Leaves the picture's texture bound.
void send_picture_texels(const Image* image);
