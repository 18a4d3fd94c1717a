import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { VideoQualityRows } from "./VideoQualityRows";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

it.each([
  [
    "Camera quality",
    "Lower it if your PC struggles in calls or your upload is slow. Applies the next time you turn your camera on.",
    ["Low360p, 15 fps", "Standard720p, 30 fps", "High1080p, 30 fps"],
  ],
  [
    "Screen share quality",
    "Lower it to save upload bandwidth and CPU while sharing. Applies the next time you start sharing.",
    ["Data saver720p, 15 fps", "Balanced1080p, 30 fps", "Smoothfull size, 60 fps"],
  ],
])("%s says what it is for and shows each preset with its detail", (label, description, options) => {
  render(<VideoQualityRows />);
  const group = screen.getByRole("radiogroup", { name: label });
  expect(within(group).getByText(description)).toBeTruthy();
  expect(within(group).getAllByRole("radio").map((radio) => radio.textContent)).toEqual(options);
});

it("stores the choice", () => {
  render(<VideoQualityRows />);
  fireEvent.click(within(screen.getByRole("radiogroup", { name: "Camera quality" })).getByRole("radio", { name: /^Low/ }));
  expect(JSON.parse(localStorage.getItem("lumetta-video-quality")!)).toEqual({ camera: "low", screen: "smooth" });
});
