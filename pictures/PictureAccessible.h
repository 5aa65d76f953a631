#pragma once

// Tells the accessibility framework how to present a picture control: as an image, named after
// the file it shows, or after the caption of the panel it stands on while it shows none. Once
// per process; later calls do nothing.
void PresentPictureControlsAsImages();
