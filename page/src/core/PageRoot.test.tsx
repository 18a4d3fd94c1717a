import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { PageRoot } from "./PageRoot";

describe("PageRoot", () => {
  it("renders the application root", () => {
    render(<PageRoot />);
    expect(screen.getByTestId("app-root")).toBeTruthy();
  });
});
